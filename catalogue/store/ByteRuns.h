#pragma once
#include <QByteArray>

#include <vector>

// Bytes held as runs, in order, of buffers shared with their makers and of
// bytes made along the way: a large text that differs from another in a
// few places is written out without a copy of it whole.
class ByteRuns {
public:
    ByteRuns() = default;
    // One run: all of bytes.
    ByteRuns(const QByteArray &bytes) { take(share(bytes), 0, bytes.size()); }

    // Holds buffer (not copied) for runs of it; its number for take.
    int share(const QByteArray &buffer)
    {
        m_shared.push_back(buffer);
        return int(m_shared.size()) - 1;
    }
    // length bytes of shared buffer from from on, after the bytes so far.
    void take(int buffer, qsizetype from, qsizetype length)
    {
        if (length <= 0)
            return;
        closeMade();
        if (!m_runs.empty() && m_runs.back().buffer == buffer && m_runs.back().from + m_runs.back().length == from)
            m_runs.back().length += length;
        else
            m_runs.push_back({buffer, from, length});
        m_size += length;
    }
    // Bytes appended here follow the bytes so far.
    QByteArray &made() { return m_made; }

    qsizetype size() const { return m_size + m_made.size() - m_madeMark; }
    // Each run in order, as its bytes and their count.
    template <typename Visit>
    void forEachRun(Visit &&visit) const
    {
        for (const Run &r : m_runs)
            visit((r.buffer < 0 ? m_made : m_shared[size_t(r.buffer)]).constData() + r.from, r.length);
        if (m_made.size() > m_madeMark)
            visit(m_made.constData() + m_madeMark, m_made.size() - m_madeMark);
    }
    QByteArray joined() const
    {
        if (m_runs.size() == 1 && m_made.size() == m_madeMark && m_runs[0].buffer >= 0) {
            const QByteArray &b = m_shared[size_t(m_runs[0].buffer)];
            if (m_runs[0].from == 0 && m_runs[0].length == b.size())
                return b;
        }
        QByteArray out;
        out.reserve(size());
        forEachRun([&](const char *p, qsizetype n) { out.append(p, n); });
        return out;
    }

private:
    struct Run {
        int buffer; // -1: the made bytes
        qsizetype from, length;
    };
    // The bytes made since the last run become a run of their own.
    void closeMade()
    {
        if (m_made.size() > m_madeMark) {
            m_runs.push_back({-1, m_madeMark, m_made.size() - m_madeMark});
            m_size += m_made.size() - m_madeMark;
            m_madeMark = m_made.size();
        }
    }

    std::vector<QByteArray> m_shared;
    QByteArray m_made;
    qsizetype m_madeMark = 0;
    std::vector<Run> m_runs;
    qsizetype m_size = 0;
};
