/*
 * Resolves the background setting to no picture, the user's picture file or one of 33 built-in
 * pictures, and loads the chosen picture. A built-in picture is first copied from the library's
 * resources into the folder TF and then read back from disk. loadBackground drives that path
 * through resolveBGChoice, builtInBytes, writeNew and PictureBuffer::LoadPicture, and it turns any
 * std::exception into a default result. The rest reads the stored font looks: readFontLooks parses
 * colours with parseColourNumber and colourFromNumber, flags with boolWord and the size with
 * readNumber, and leaves unset anything it cannot read; applyFontLooks then changes a widget only
 * in the fields that are set.
 */
#include "catalogue/Backgrounds.h"
#include "catalogue/store/PWAD.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Settings.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QWidget>

#include <cmath>
#include <mutex>

// The built-in pictures live in the rvcore library's resources; a static
// library's resources are registered only when something asks for them.
static void initBackgroundResources()
{
    // call_once registers the resource set a single time, even if two threads ask at once.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(backgrounds); });
}

// An empty path clears the picture. A missing file or an image that will not decode throws, and
// m_image keeps its old picture, since it is replaced only after a successful read.
void PictureBuffer::LoadPicture(const QString &path)
{
    if (path.isEmpty()) {
        m_image = QImage();
        return;
    }
    if (!QFileInfo(path).isFile())
        throw RvError(RvError::FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    QImageReader reader(path);
    // Applies any orientation stored in the image, such as an EXIF rotation, while reading.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw RvError(481, QStringLiteral("Invalid picture: '%1'").arg(path));
    m_image = std::move(image);
}

namespace looks {

const QVector<BuiltInPicture> &builtInPictures()
{
    // Built on the first call. Entries run from id 100 to 132 in order with no gaps, which
    // builtInPicture relies on to index by id - 100. Only ids 100, 129 and 132 are JPEG; the rest
    // are GIF.
    static const QVector<BuiltInPicture> pictures = [] {
        QVector<BuiltInPicture> v;
        const struct {
            int id;
            int w, h;
        } sizes[] = {{100, 327, 132}, {101, 64, 64},   {102, 16, 16},   {103, 16, 16},   {104, 16, 16},
                     {105, 16, 16},   {106, 16, 16},   {107, 16, 16},   {108, 16, 16},   {109, 16, 16},
                     {110, 16, 16},   {111, 16, 16},   {112, 16, 16},   {113, 32, 32},   {114, 128, 128},
                     {115, 128, 128}, {116, 128, 128}, {117, 128, 128}, {118, 128, 128}, {119, 128, 128},
                     {120, 128, 128}, {121, 128, 128}, {122, 128, 128}, {123, 128, 128}, {124, 128, 128},
                     {125, 65, 99},   {126, 128, 128}, {127, 128, 128}, {128, 64, 64},   {129, 128, 128},
                     {130, 64, 64},   {131, 64, 64},   {132, 640, 640}};
        for (const auto &s : sizes)
            v.append({s.id, s.id == 100 || s.id == 129 || s.id == 132, s.w, s.h});
        return v;
    }();
    return pictures;
}

const BuiltInPicture *builtInPicture(int id)
{
    if (id < 100 || id > 132)
        return nullptr;
    return &builtInPictures()[id - 100];
}

QString builtInResource(int id)
{
    const BuiltInPicture *p = builtInPicture(id);
    if (!p)
        return {};
    // For example, id 129 gives :/backgrounds/129.jpg and id 101 gives :/backgrounds/101.gif.
    return QStringLiteral(":/backgrounds/%1.%2").arg(id).arg(p->jpeg ? QStringLiteral("jpg") : QStringLiteral("gif"));
}

QByteArray builtInBytes(int id)
{
    const QString res = builtInResource(id);
    if (res.isEmpty())
        return {};
    // Resources are registered just before the first read. A resource that cannot be opened gives
    // empty bytes, which loadBackground treats as not found.
    initBackgroundResources();
    QFile f(res);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Only the exact strings "0" and "1" pick no picture and the user's file. Anything else is read as
// a number, 98 is added and the result is floored, so "3" gives 101, " 5.7 " gives 103 and "34"
// gives 132, while "2", " 1", "35" or text that is not a number all fall back to id 100.
BGChoice resolveBGChoice(const QString &DataName)
{
    if (DataName == QLatin1String("0"))
        return {BGChoice::None, 0};
    if (DataName == QLatin1String("1"))
        return {BGChoice::UserFile, 0};
    bool ok = false;
    const double n = DataName.trimmed().toDouble(&ok) + 98;
    if (!ok || !std::isfinite(n) || n < 101 || n > 132)
        return {BGChoice::BuiltIn, 100};
    return {BGChoice::BuiltIn, int(std::floor(n))};
}

namespace {

// A broken symbolic link reports that it does not exist but is still removed; a file that cannot
// be removed throws.
void removeIfThere(const QString &path)
{
    QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return;
    if (!QFile::remove(path))
        throw RvError(RvError::PermissionDenied, QStringLiteral("Permission denied: '%1'").arg(path));
}

// Writes bytes to a file that must not exist yet.
void writeNew(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // NewOnly makes the open fail if the file already exists, so callers must remove that name
    // first.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw RvError(RvError::PathFileAccess,
                      QStringLiteral("Path/File access error: '%1' (%2)").arg(path, f.errorString()));
    // A short write or a failed flush removes the partial file before throwing.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.close();
        QFile::remove(path);
        throw RvError(RvError::DeviceIO, QStringLiteral("Device I/O error: '%1'").arg(path));
    }
}

} // namespace

// Tries both names even if the first one fails, and returns false if either could not be removed.
bool removeBGFiles(const QString &TF)
{
    bool ok = true;
    for (const QString &name : {BGPicGif, BGPicJpg}) {
        try {
            removeIfThere(paths::join(TF, name));
        } catch (const RvError &) {
            ok = false;
        }
    }
    return ok;
}

BGResult loadBackground(const QString &DataName, bool optpic, const QString &TF, const PWAD &pwad,
                        const Settings &settings, PictureBuffer &imgHid)
{
    // Any std::exception in the steps below, from an undecodable picture to an unwritable folder,
    // makes the result a default-built BGResult.
    BGResult result;
    try {
        const BGChoice choice = resolveBGChoice(DataName);
        switch (choice.kind) {
        case BGChoice::None:
            break;
        case BGChoice::UserFile: {
            const QString path = settings.get(QStringLiteral("BGPicFile"));
            // Existence is checked through pwad. A missing file asks the caller to clear the
            // background rather than failing.
            if (pwad.FileExists(path)) {
                PictureBuffer loaded;
                loaded.LoadPicture(path);
                result.action = BGResult::Set;
                result.picture = loaded.picture();
            } else {
                result.action = BGResult::Clear;
            }
            break;
        }
        case BGChoice::BuiltIn: {
            const BuiltInPicture *pic = builtInPicture(choice.id);
            const QByteArray bytes = builtInBytes(choice.id);
            if (!pic || bytes.isEmpty())
                throw RvError(RvError::FileNotFound, QStringLiteral("Resource not found: %1").arg(choice.id));
            // TF must be an existing folder before anything is removed from it.
            if (TF.isEmpty() || !QFileInfo(TF).isDir())
                throw RvError(RvError::PathNotFound, QStringLiteral("Path not found: '%1'").arg(TF));
            // Both names are removed, since an earlier choice may have left the other format
            // behind and writeNew refuses to overwrite an existing file.
            removeIfThere(paths::join(TF, BGPicGif));
            removeIfThere(paths::join(TF, BGPicJpg));
            const QString path = paths::join(TF, pic->jpeg ? BGPicJpg : BGPicGif);
            writeNew(path, bytes);
            PictureBuffer loaded;
            loaded.LoadPicture(path);
            // Only a built-in choice updates imgHid, and only when optpic is set.
            if (optpic)
                imgHid = loaded;
            result.action = BGResult::Set;
            result.picture = loaded.picture();
            break;
        }
        }
    } catch (const std::exception &) {
        return {};
    }
    return result;
}

// Fits the picture inside the box, keeping its shape, and centres it along the axis with spare
// room. A 200x100 picture in a 100x100 box gives (0, 25, 100, 50), and a 100x200 picture gives
// (25, 0, 50, 100). A zero or NaN picture size or box width gives nothing, while a box height of
// zero is allowed.
std::optional<QRectF> fitPicture(const QSizeF &picture, const QSizeF &box)
{
    const double W = picture.width(), H = picture.height();
    const double SW = box.width(), SH = box.height();
    if (!(W > 0) || !(H > 0) || !(SW > 0))
        return std::nullopt;
    if (SH < 0)
        return std::nullopt;
    if (SH / SW > H / W) {
        const double h = SW * H / W;
        return QRectF(0, (SH - h) / 2, SW, h);
    }
    const double w = SH * W / H;
    return QRectF((SW - w) / 2, 0, w, SH);
}

// Whole numbers are taken as they are and decimals are rounded, within the range from signed to
// unsigned 32-bit. Negative values wrap to their unsigned form, so "-1" gives 4294967295,
// "-2147483648" gives 0x80000000 and "1.5" gives 2.
std::optional<quint32> parseColourNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 v = t.toLongLong(&ok);
    if (!ok) {
        const double d = t.toDouble(&ok);
        // Decimals larger than 1e12 in size are refused before rounding, which keeps llround
        // within range.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 1e12)
            return std::nullopt;
        v = std::llround(d);
    }
    if (v < -2147483648LL || v > 4294967295LL)
        return std::nullopt;
    return quint32(v < 0 ? v + 4294967296LL : v);
}

std::optional<SystemRole> systemColourRole(quint32 index)
{
    using P = QPalette;
    static const struct {
        P::ColorGroup group;
        P::ColorRole role;
        bool known;
    } roles[] = {
        {P::Active, P::Button, true},            // 0 scroll bar
        {P::Active, P::Window, true},            // 1 desktop
        {P::Active, P::Highlight, true},         // 2 active title bar
        {P::Inactive, P::Highlight, true},       // 3 inactive title bar
        {P::Active, P::Window, true},            // 4 menu
        {P::Active, P::Base, true},              // 5 window background
        {P::Active, P::Shadow, true},            // 6 window frame
        {P::Active, P::WindowText, true},        // 7 menu text
        {P::Active, P::Text, true},              // 8 window text
        {P::Active, P::HighlightedText, true},   // 9 title bar text
        {P::Active, P::Window, true},            // 10 active border
        {P::Active, P::Window, true},            // 11 inactive border
        {P::Active, P::Mid, true},               // 12 application workspace
        {P::Active, P::Highlight, true},         // 13 highlight
        {P::Active, P::HighlightedText, true},   // 14 highlighted text
        {P::Active, P::Button, true},            // 15 button face
        {P::Active, P::Dark, true},              // 16 button shadow
        {P::Disabled, P::Text, true},            // 17 grey text
        {P::Active, P::ButtonText, true},        // 18 button text
        {P::Inactive, P::HighlightedText, true}, // 19 inactive title bar text
        {P::Active, P::Light, true},             // 20 button highlight
        {P::Active, P::Shadow, true},            // 21 dark 3D shadow
        {P::Active, P::Midlight, true},          // 22 3D light
        {P::Active, P::ToolTipText, true},       // 23 tooltip text
        {P::Active, P::ToolTipBase, true},       // 24 tooltip background
        {P::Active, P::NoRole, false},           // 25 (none)
        {P::Active, P::Link, true},              // 26 hot-tracked item
        {P::Active, P::Highlight, true},         // 27 active title bar gradient
        {P::Inactive, P::Highlight, true},       // 28 inactive title bar gradient
        {P::Active, P::Highlight, true},         // 29 menu highlight
        {P::Active, P::Window, true},            // 30 menu bar
    };
    // The table covers indexes 0 to 30; index 25 has no role and gives nothing.
    if (index >= std::size(roles) || !roles[index].known)
        return std::nullopt;
    return SystemRole{roles[index].group, roles[index].role};
}

std::optional<QColor> colourFromNumber(quint32 number, const QPalette &pal)
{
    // With the top bit set, the low 31 bits index a system colour read from pal. Otherwise the
    // number must fit in 24 bits, with red in the low byte, then green, then blue, so 0x0000FF is
    // pure red and 0xFF0000 is pure blue.
    if (number & 0x80000000u) {
        const auto role = systemColourRole(number & 0x7FFFFFFFu);
        if (!role)
            return std::nullopt;
        return pal.color(role->group, role->role);
    }
    if (number > 0xFFFFFFu)
        return std::nullopt;
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// Strips every space, tab and newline, then keeps the longest leading number made of a sign, ASCII
// digits, an optional fraction and an exponent that has digits. So " 1 2.5x" gives 12.5, "10pt"
// gives 10 and "1e" gives 1; text without digits, or a value that fails to parse or is not finite,
// gives 0.
double readNumber(const QString &text)
{
    QString s;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        s.append(c);
    }
    int i = 0;
    const int n = int(s.size());
    QString kept;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        kept.append(s[i++]);
    bool digits = false;
    // The unicode() < 128 test keeps only ASCII digits, since isDigit also accepts digits of other
    // scripts.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        kept.append(s[i++]);
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        kept.append(s[i++]);
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            kept.append(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            exp.append(s[j++]);
        const int start = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128)
            exp.append(s[j++]);
        if (j > start)
            kept.append(exp);
    }
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

std::optional<bool> boolWord(const QString &text)
{
    // Accepts "True" and "False" in any case, or any finite number, with nonzero meaning true: "0"
    // is false, "-1" is true and "yes" gives nothing.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        return v != 0;
    return std::nullopt;
}

FontLooks readFontLooks(const Settings &settings, bool ChangeSize, const QPalette &pal)
{
    FontLooks l;
    // An empty value uses the fallback number. A value that does not parse, or that names an
    // unknown system colour, leaves the colour unset.
    const auto colour = [&](const QString &key, quint32 fallback) -> std::optional<QColor> {
        const QString v = settings.get(key);
        const std::optional<quint32> n = v.isEmpty() ? std::optional<quint32>(fallback) : parseColourNumber(v);
        if (!n)
            return std::nullopt;
        return colourFromNumber(*n, pal);
    };
    // An empty or unreadable flag stays unset, so the widget keeps its own setting.
    const auto flag = [&](const QString &key) -> std::optional<bool> {
        const QString v = settings.get(key);
        if (v.isEmpty())
            return std::nullopt;
        return boolWord(v);
    };
    l.back = colour(QStringLiteral("BackColour"), 5000268);
    l.bold = flag(QStringLiteral("FontBold"));
    l.fore = colour(QStringLiteral("ForeColour"), 16777215);
    // An empty stored name, or a size that reads as 0 or less, changes nothing.
    const QString name = settings.get(QStringLiteral("FontName"), QStringLiteral("Arial"));
    if (!name.isEmpty())
        l.name = name;
    // The size is read only when ChangeSize is set; "10 pt" reads as 10.
    if (ChangeSize) {
        const QString size = settings.get(QStringLiteral("FontSize"), QStringLiteral("12"));
        if (!size.isEmpty()) {
            const double points = readNumber(size);
            if (points > 0)
                l.size = points;
        }
    }
    l.italic = flag(QStringLiteral("FontItalic"));
    l.strikeout = flag(QStringLiteral("FontStrikethrough"));
    l.underline = flag(QStringLiteral("FontUnderline"));
    return l;
}

void applyFontLooks(QWidget *ob, const FontLooks &l)
{
    if (!ob)
        return;
    if (l.back || l.fore) {
        QPalette pal = ob->palette();
        if (l.back) {
            for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
                pal.setColor(role, *l.back);
        }
        if (l.fore) {
            for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                pal.setColor(role, *l.fore);
        }
        ob->setPalette(pal);
        // Auto-fill is turned on for widgets other than scroll areas, so they paint the new
        // background colour.
        if (l.back && !qobject_cast<QAbstractScrollArea *>(ob))
            ob->setAutoFillBackground(true);
    }
    // Only the font fields that were read are changed; the rest stay as the widget has them.
    QFont f = ob->font();
    if (l.bold)
        f.setBold(*l.bold);
    if (l.name)
        f.setFamily(*l.name);
    if (l.size)
        f.setPointSizeF(*l.size);
    if (l.italic)
        f.setItalic(*l.italic);
    if (l.strikeout)
        f.setStrikeOut(*l.strikeout);
    if (l.underline)
        f.setUnderline(*l.underline);
    ob->setFont(f);
}

void SetFont(QWidget *ob, bool ChangeSize)
{
    if (!ob)
        return;
    // Reads from the application's settings service and palette; a null widget changes nothing.
    applyFontLooks(ob, readFontLooks(services::settings(), ChangeSize, QGuiApplication::palette()));
}

} // namespace looks
