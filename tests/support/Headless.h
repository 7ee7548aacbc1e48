#pragma once
#include <gtest/gtest.h>

#include "platform/ScriptedPrompts.h"
#include "platform/ScriptedSettings.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A test with scripted prompts and settings installed, and a scratch folder.
// At the end every queued answer must have been used and no prompt may have
// come unexpected.
class Headless : public ::testing::Test {
protected:
    void SetUp() override
    {
        services::setPrompts(&prompts);
        services::setSettings(&settings);
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'\n').toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers queued but never asked for";
        services::setPrompts(nullptr);
        services::setSettings(nullptr);
    }

    // A path in the scratch folder.
    QString path(const QString &name) const { return scratch.filePath(name); }

    ScriptedPrompts prompts;
    ScriptedSettings settings;
    QTemporaryDir scratch;
};

// Scripted prompts that run duringBox while a message box is up, as the
// event loop of a real box would run what comes meanwhile.
class TickingPrompts : public ScriptedPrompts {
public:
    std::function<void()> duringBox;
    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                      int defaultButton) override
    {
        if (duringBox)
            duringBox();
        return ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    }
};

// Test data helpers.
QString testData(const QString &name);                 // path of a committed test file
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// Lets gtest print QStrings.
#include <ostream>
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
