// The utility library through the program's late-bound path: registered in
// the test's own class registry, created by ProgID in another letter case,
// called by member name.
#include "support/Headless.h"

#include "platform/Automation.h"
#include "platform/Errors.h"

#include "VelloyOcxPath.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace {

// Each test gets a fresh object created by ProgID in another letter case; the library is
// registered again in every SetUp because some tests unregister it.
class Velloy : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
        obj = automation::Object::create(QStringLiteral("velloyocx.VELLOY"));
        // A fatal assertion in SetUp skips the test body, so the tests may use obj without
        // checking it.
        ASSERT_TRUE(obj);
    }

    // args is taken by value, so whatever the call writes into its arguments is lost; tests that
    // check changed arguments call obj->call with a list of their own.
    QVariant call(const QString &member, QVariantList args) { return obj->call(member, args); }

    // The error a call raises (number 0 when it raises none).
    ErrorInfo failure(const QString &member, QVariantList args)
    {
        // Only RvError is caught; any other exception leaves the test as a failure, and a call
        // that returns gives a default ErrorInfo.
        try {
            obj->call(member, args);
        } catch (const RvError &e) {
            return errorInfo(e);
        }
        return {};
    }

    std::unique_ptr<automation::Object> obj;
};

TEST_F(Velloy, RegistrationRecordsTheClassAndUnregisterRemovesIt)
{
    // The lookup uses another letter case than the stored ProgID, which comes back as it was
    // registered.
    const auto reg = automation::findRegistration(QStringLiteral("VELLOYOCX.velloy"));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->progId, QStringLiteral("VelloyOCX.Velloy"));
    EXPECT_EQ(reg->typeLibrary, QStringLiteral("VelloyOCX"));
    EXPECT_EQ(reg->description, QStringLiteral("Velloy OCX"));
    EXPECT_TRUE(reg->control);
    EXPECT_FALSE(reg->classId.isEmpty());
    // Canonical paths are compared so that symlinks or relative parts in the two paths do not
    // matter.
    EXPECT_EQ(QFileInfo(reg->library).canonicalFilePath(),
              QFileInfo(QStringLiteral(VELLOYOCX_LIBRARY_PATH)).canonicalFilePath());
    EXPECT_EQ(QFileInfo(obj->libraryPath()).canonicalFilePath(), QFileInfo(reg->library).canonicalFilePath());

    // After unregistering, the record is gone, yet the object created in SetUp still answers
    // calls.
    automation::unregisterServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
    EXPECT_FALSE(automation::findRegistration(QStringLiteral("VelloyOCX.Velloy")));
    // The object made before goes on working.
    EXPECT_EQ(call(QStringLiteral("ColConv"), {QStringLiteral("Red")}).toInt(), 255);
}

TEST_F(Velloy, UnregisteredOrMissingLibraryIsReportedOnceAndNothingBreaks)
{
    // Pass 0 runs with no registration at all; pass 1 with a registration whose library file was
    // never created.
    for (int stale = 0; stale < 2; ++stale) {
        SCOPED_TRACE(stale ? "registered library gone" : "not registered");
        automation::unregisterServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
        if (stale) {
            auto reg = automation::ClassRegistration{QStringLiteral("VelloyOCX.Velloy"), QStringLiteral("{0}"),
                                                     QStringLiteral("VelloyOCX"), QStringLiteral("Velloy OCX"),
                                                     true, path(QStringLiteral("gone/libvelloyocx.so"))};
            ASSERT_TRUE(automation::writeRegistration(reg));
        }
        try {
            automation::Object::create(QStringLiteral("VelloyOCX.Velloy"));
            ADD_FAILURE() << "created without a library";
        } catch (const RvError &e) {
            EXPECT_EQ(e.number(), automation::CannotCreateObject);
            EXPECT_TRUE(e.description().contains(QStringLiteral("VelloyOCX.Velloy")));
        }

        // Without a library the control reports itself unavailable, ignores TopMost and raises
        // RvError from the members that return values.
        VelloyControl control;
        EXPECT_FALSE(control.available());
        EXPECT_FALSE(control.error().isEmpty());
        QWidget w;
        control.TopMost(&w, true);   // nothing happens
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QString text = QStringLiteral("a<b");
        EXPECT_THROW(control.PT2HTML(text, false), RvError);
        EXPECT_THROW(control.DirExists(scratch.path()), RvError);

        // The answer is queued before the report so that the message box does not wait for a user.
        prompts.answerMessage(MsgAnswer::OK);
        control.reportUnavailable();
        control.reportUnavailable();
        // Records add up over both passes while each pass reports twice: pass 0 leaves 1 record
        // and pass 1 leaves 2, so each pass shows the message once.
        ASSERT_EQ(prompts.records().size(), stale + 1);
        EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(prompts.last().text.contains(control.error()));
    }
}

TEST_F(Velloy, ControlHelperCallsByName)
{
    VelloyControl control;
    ASSERT_TRUE(control.available()) << control.error().toStdString();
    EXPECT_TRUE(control.DirExists(scratch.path()));
    EXPECT_FALSE(control.DirExists(path(QStringLiteral("none"))));
    QString text = QStringLiteral("Tom & \"Jerry\"");
    // PT2HTML takes its text by reference and writes the result back, as the late-bound call does.
    EXPECT_EQ(control.PT2HTML(text, false), QStringLiteral("Tom &amp; &quot;Jerry&quot;"));
    EXPECT_EQ(text, QStringLiteral("Tom &amp; &quot;Jerry&quot;"));
    control.reportUnavailable();   // nothing to report
}

TEST_F(Velloy, UnknownMembersAndWrongArgumentsRaise)
{
    // An unknown member, a missing argument and a Boolean argument that cannot be converted must
    // each raise the number the test names.
    EXPECT_EQ(failure(QStringLiteral("NoSuchThing"), {}).number, 438);
    EXPECT_EQ(failure(QStringLiteral("ColConv"), {}).number, 450);
    // The string "maybe" cannot become a Boolean, unlike "True" in the list that follows.
    EXPECT_EQ(failure(QStringLiteral("PT2HTML"), {QStringLiteral("x"), QStringLiteral("maybe")}).number, 13);
    // A Boolean argument takes any number, as automation coerces it: non-zero is True.
    for (const QVariant &yes : {QVariant(true), QVariant(-1), QVariant::fromValue<qint16>(1),
                                QVariant::fromValue<quint8>(1), QVariant(1.5f), QVariant(2u),
                                QVariant(QStringLiteral("True"))}) {
        // args is built anew in each pass because the call changes its first element in place.
        QVariantList args{QStringLiteral("a\r\nb"), yes};
        EXPECT_EQ(obj->call(QStringLiteral("PT2HTML"), args).toString(), QStringLiteral("a<br>\r\nb"))
            << yes.typeName();
    }
    for (const QVariant &no : {QVariant(false), QVariant(0), QVariant::fromValue<quint8>(0), QVariant(0.0f),
                               QVariant()}) {
        QVariantList args{QStringLiteral("a\r\nb"), no};
        EXPECT_EQ(obj->call(QStringLiteral("PT2HTML"), args).toString(), QStringLiteral("a\r\nb"))
            << no.typeName();
    }
    // Member names ignore letter case, as late binding does.
    EXPECT_EQ(call(QStringLiteral("colconv"), {QStringLiteral("Lime")}).toInt(), 65280);
}

TEST_F(Velloy, PT2HTMLConvertsAndChangesItsArgument)
{
    // A single blank stays a blank, a tab converts like four blanks ("a\tb" gives "a&nbsp; &nbsp;
    // b"), entities already in the text are escaped again, and <br> goes only before a CR LF pair,
    // never before a lone CR or LF.
    const struct {
        const char *in;
        bool brs;
        const char *out;
    } cases[] = {
        {"a<b & c", false, "a&lt;b &amp; c"},
        {"say \"hi\"", false, "say &quot;hi&quot;"},
        {"&lt;", false, "&amp;lt;"},
        {"x>y", false, "x&gt;y"},
        {"it's", false, "it's"},
        {" ", false, " "},
        {"  ", false, "&nbsp; "},
        {"   ", false, "&nbsp;&nbsp; "},
        {"    ", false, "&nbsp; &nbsp; "},
        {"a     b", false, "a&nbsp; &nbsp;&nbsp; b"},
        {"\t", false, "&nbsp; &nbsp; "},
        {"a\tb", false, "a&nbsp; &nbsp; b"},
        {"one\r\ntwo", false, "one\r\ntwo"},
        {"one\r\ntwo", true, "one<br>\r\ntwo"},
        {"a\nb\rc", true, "a\nb\rc"},
        {"\r\n\r\n", true, "<br>\r\n<br>\r\n"},
        {"", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        QVariantList args{QString::fromUtf8(c.in), c.brs};
        const QVariant r = obj->call(QStringLiteral("PT2HTML"), args);
        EXPECT_EQ(r.toString(), QString::fromUtf8(c.out));
        // The first argument must hold the same converted text as the return value.
        EXPECT_EQ(args[0].toString(), QString::fromUtf8(c.out)) << "argument not changed in place";
    }
}

TEST_F(Velloy, HTML2PTConvertsAndChangesItsArgument)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"<BR>x<br>", "\r\nx\r\n"},
        {"<Br>", "<Br>"},
        {"&nbsp;&nbsp;", "  "},
        {"&amp;lt;", "<"},
        {"a &gt; b &quot;c&quot;", "a > b \"c\""},
        {"<br>\r\n", "\r\n\r\n"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        QVariantList args{QString::fromUtf8(c.in)};
        EXPECT_EQ(obj->call(QStringLiteral("HTML2PT"), args).toString(), QString::fromUtf8(c.out));
        EXPECT_EQ(args[0].toString(), QString::fromUtf8(c.out));
    }
}

TEST_F(Velloy, Env2StrExpandsReferences)
{
    // The variables exist only for this test and are removed at its end.
    qputenv("RV_SET", "value");
    qputenv("RV_OTHER", "x%RV_SET%y");
    qunsetenv("RV_UNSET");
    // Unset names give empty text, a lone or unclosed % stays as it is, and a value is put in once
    // without being expanded again.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"%RV_SET%", "value"},
        {"100% of %RV_SET%", "100% of value"},
        {"%RV_UNSET%x", "x"},
        {"50%", "50%"},
        {"", ""},
        {"%RV_SET%-%RV_SET%", "value-value"},
        {"a % b % c", "a % b % c"},
        {"%RV_SET", "%RV_SET"},
        {"%RV_OTHER%", "x%RV_SET%y"},   // a value is not expanded again
        {"%rv_set%", ""},               // names are exact
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        QVariantList args{QString::fromUtf8(c.in)};
        EXPECT_EQ(obj->call(QStringLiteral("Env2Str"), args).toString(), QString::fromUtf8(c.out));
        // Unlike PT2HTML and HTML2PT, Env2Str leaves its argument as it was.
        EXPECT_EQ(args[0].toString(), QString::fromUtf8(c.in)) << "argument changed";
    }
    // EXPECT does not end the test, so these lines run even after a failed case.
    qunsetenv("RV_SET");
    qunsetenv("RV_OTHER");
}

TEST_F(Velloy, ColConvKnowsTheSixteenNames)
{
    const struct {
        const char *name;
        int number;
    } cases[] = {
        {"Black", 0},           {"Maroon", 128},        {"Green", 32768},        {"Olive", 32896},
        {"Navy", 8388608},      {"Purple", 8388736},    {"Teal", 8421376},       {"Grey", 8421504},
        {"Silver", 12632256},   {"Red", 255},           {"Lime", 65280},         {"Yellow", 65535},
        {"Blue", 16711680},     {"Fuchsia", 16711935},  {"Aqua", 16776960},      {"White", 16777215},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant r = call(QStringLiteral("ColConv"), {QString::fromLatin1(c.name)});
        // ASSERT stops at the first name that gives no value.
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.toInt(), c.number);
    }
    // Other letter case, another spelling and a trailing blank all give an invalid QVariant, not
    // an error.
    for (const char *other : {"teal", "Gray", "", "White "})
        EXPECT_FALSE(call(QStringLiteral("ColConv"), {QString::fromLatin1(other)}).isValid()) << other;
}

TEST_F(Velloy, FileFolderAndDriveTests)
{
    // Blanks in names check that paths with spaces pass through the call whole.
    const QString file = path(QStringLiteral("a file.txt"));
    writeFile(file, "x");
    const QString folder = path(QStringLiteral("sub"));
    QDir().mkpath(folder);
    const QString missing = path(QStringLiteral("missing"));

    const struct {
        const char *member;
        QString arg;
        QVariant want;
    } cases[] = {
        {"FExists", file, true},
        {"FExists", folder, false},
        {"FExists", missing, false},
        {"FExists", QString(), false},
        {"DirExists", folder, true},
        {"DirExists", file, false},
        {"DirExists", missing, false},
        {"DirExists", QString(), false},
        {"DExists", QStringLiteral("/"), QVariant::fromValue<qint16>(2)},
        {"DExists", scratch.path(), QVariant::fromValue<qint16>(2)},
        {"DExists", missing, QVariant::fromValue<qint16>(0)},
        {"DExists", QString(), QVariant::fromValue<qint16>(0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.arg.toStdString());
        const QVariant r = call(QString::fromLatin1(c.member), {c.arg});
        // The type is checked separately because QVariant equality compares numbers across types:
        // FExists must return bool and DExists qint16.
        EXPECT_EQ(r.typeId(), c.want.typeId());
        EXPECT_EQ(r, c.want);
    }
}

TEST_F(Velloy, ShortNamesAndTimes)
{
    const QString file = path(QStringLiteral("Long Name.mp3"));
    writeFile(file, "x");
    const QString folder = QFileInfo(file).absolutePath();
    // Here the short-name members hand back names unchanged: ShortFile the file name,
    // ShortFileLocation its folder, ShortPath the full path.
    EXPECT_EQ(call(QStringLiteral("ShortFile"), {file}).toString(), QStringLiteral("Long Name.mp3"));
    EXPECT_EQ(call(QStringLiteral("ShortFileLocation"), {file}).toString(), folder);
    EXPECT_EQ(call(QStringLiteral("ShortPath"), {file}).toString(), file);
    EXPECT_EQ(call(QStringLiteral("ShortFolder"), {folder}).toString(), folder);

    const QVariant modified = call(QStringLiteral("FileModified"), {file});
    EXPECT_EQ(modified.typeId(), QMetaType::QDateTime);
    // Within one second of the file's own modification time, not an exact match.
    EXPECT_LE(qAbs(modified.toDateTime().secsTo(QFileInfo(file).lastModified())), 1);
    for (const char *m : {"FileCreated", "FileAccessed"})
        EXPECT_TRUE(call(QString::fromLatin1(m), {file}).toDateTime().isValid()) << m;
    EXPECT_TRUE(call(QStringLiteral("FolderCreated"), {folder}).toDateTime().isValid());

    // A file member on a missing file or on a folder, and a folder member on a
    // file, raise the file service's errors.
    const QString missing = path(QStringLiteral("missing.mp3"));
    // Each file member must raise one number both for a missing file and for a folder; the folder
    // members raise another for a file.
    for (const char *m : {"ShortFile", "ShortPath", "ShortFileLocation", "FileCreated", "FileAccessed",
                          "FileModified"}) {
        EXPECT_EQ(failure(QString::fromLatin1(m), {missing}).number, 53) << m;
        EXPECT_EQ(failure(QString::fromLatin1(m), {folder}).number, 53) << m;
    }
    for (const char *m : {"ShortFolder", "FolderCreated"})
        EXPECT_EQ(failure(QString::fromLatin1(m), {file}).number, 76) << m;
}

TEST_F(Velloy, IconsComeAtTwoSizes)
{
    const QString file = path(QStringLiteral("song.mp3"));
    writeFile(file, "x");
    const QVariant small = call(QStringLiteral("GetSmallIcon"), {file});
    const QVariant big = call(QStringLiteral("GetBigIcon"), {file});
    ASSERT_EQ(small.typeId(), QMetaType::QPixmap);
    ASSERT_EQ(big.typeId(), QMetaType::QPixmap);
    // The small icon is at most 16 pixels wide and the big one wider than the small.
    EXPECT_LE(small.value<QPixmap>().width(), 16);
    EXPECT_GT(big.value<QPixmap>().width(), small.value<QPixmap>().width());
}

TEST_F(Velloy, TamsorAnswersItsThreeKeys)
{
    EXPECT_EQ(call(QStringLiteral("Tamsor"), {QStringLiteral("SName")}).typeId(), QMetaType::QString);
    EXPECT_EQ(call(QStringLiteral("Tamsor"), {QStringLiteral("MName")}).typeId(), QMetaType::QString);
    const QString dob = call(QStringLiteral("Tamsor"), {QStringLiteral("DOB")}).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(dob).hasMatch()) << dob.toStdString();
    // Keys match in their exact case, so a key in small letters gives an invalid QVariant.
    EXPECT_FALSE(call(QStringLiteral("Tamsor"), {QStringLiteral("dob")}).isValid());
}

TEST_F(Velloy, RemoveINIKeyRemovesJustThatLine)
{
    // CR LF and LF line ends are mixed and the last line has none, so removing a line must leave
    // every other byte as it was.
    const QByteArray before = "; settings\r\n"
                              "[Main]\r\n"
                              "Size=1\r\n"
                              "Colour = red\r\n"
                              "Name=x\n"
                              "\r\n"
                              "[ Other ]\n"
                              "colour=blue\n"
                              "[main]\n"
                              "Colour=green";
    const struct {
        const char *section;
        const char *key;
        QByteArray after;
    } cases[] = {
        // letter case and blanks around names ignored; the first section of
        // that name is the one
        {"MAIN", "colour", "; settings\r\n[Main]\r\nSize=1\r\nName=x\n\r\n[ Other ]\ncolour=blue\n[main]\nColour=green"},
        {"Other", "Colour", "; settings\r\n[Main]\r\nSize=1\r\nColour = red\r\nName=x\n\r\n[ Other ]\n[main]\nColour=green"},
        {"Main", "Name", "; settings\r\n[Main]\r\nSize=1\r\nColour = red\r\n\r\n[ Other ]\ncolour=blue\n[main]\nColour=green"},
        {"Main", "Missing", before},
        {"Nowhere", "Size", before},
        {"Main", "", before},
    };
    const QString ini = path(QStringLiteral("test.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The file is written again before each case so that no case sees what an earlier one
        // removed.
        writeFile(ini, before);
        const QVariant r = call(QStringLiteral("RemoveINIKey"),
                                {QString::fromLatin1(c.section), QString::fromLatin1(c.key), ini});
        // RemoveINIKey returns no value.
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(readFile(ini), c.after);
    }
    // The key on the last line, without a line end.
    writeFile(ini, "[A]\nk=1\nj=2");
    call(QStringLiteral("RemoveINIKey"), {QStringLiteral("A"), QStringLiteral("j"), ini});
    // The line end before the removed last line stays in the file.
    EXPECT_EQ(readFile(ini), QByteArray("[A]\nk=1\n"));

    // A missing file stays missing.
    const QString none = path(QStringLiteral("none.ini"));
    // A missing file is not created by the call.
    call(QStringLiteral("RemoveINIKey"), {QStringLiteral("A"), QStringLiteral("k"), none});
    EXPECT_FALSE(QFileInfo::exists(none));
}

// Counts the times a window is hidden and shown.
class VisibilitySpy : public QObject {
public:
    // The filter returns false, so the window still receives every event it counts.
    int hides = 0;
    int shows = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            ++hides;
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

TEST_F(Velloy, ShellAndWaitRunsTheProgramWithTheWindowHidden)
{
    QWidget w;
    w.show();
    VisibilitySpy spy;
    // Installed after show, so the first showing is not counted.
    w.installEventFilter(&spy);

    // A program in a folder with a blank in its name, given a quoted
    // argument: it writes its marker after a pause.
    const QString script = path(QStringLiteral("a tool"));
    // The pause lets a call that returns early find no marker yet.
    writeFile(script, "#!/bin/sh\nsleep 0.2\necho done > \"$1\"\n");
    // The script needs its executable bit to run as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = path(QStringLiteral("ran marker"));
    // Each quoted part is one argument, so the path with a blank runs as one program.
    QVariantList args{QVariant::fromValue<QWidget *>(&w), QStringLiteral("\"%1\" \"%2\"").arg(script, marker)};
    const QVariant r = obj->call(QStringLiteral("ShellAndWait"), args);
    EXPECT_FALSE(r.isValid());
    EXPECT_EQ(readFile(marker), QByteArray("done\n")) << "returned before the program ended";
    EXPECT_TRUE(w.isVisible());
    // One hide and one show: the window is hidden while the program runs and shown again after it
    // ends.
    EXPECT_EQ(spy.hides, 1);
    EXPECT_EQ(spy.shows, 1);

    // No shell: a shell's syntax is no command.
    spy.hides = spy.shows = 0;
    // A missing program, shell syntax and an empty command all fail to start, and the window is
    // never hidden.
    for (const QString &cmd : {path(QStringLiteral("no such program")), QStringLiteral("true; false"), QString()}) {
        SCOPED_TRACE(cmd.toStdString());
        const ErrorInfo e = failure(QStringLiteral("ShellAndWait"), {QVariant::fromValue<QWidget *>(&w), cmd});
        EXPECT_EQ(e.number, -2147221204);
        EXPECT_EQ(e.description, QStringLiteral("Error starting task"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(spy.hides, 0);
    }
    // A null window raises an error of its own.
    EXPECT_EQ(failure(QStringLiteral("ShellAndWait"), {QVariant(), QStringLiteral("true")}).number, 91);
}

TEST_F(Velloy, TopMostChangesOnlyTheLayer)
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    const QPoint place = w.pos();
    const QSize size = w.size();
    // True, false, true checks both directions and setting the layer again after clearing it.
    for (bool top : {true, false, true}) {
        SCOPED_TRACE(top);
        const QVariant r = call(QStringLiteral("TopMost"), {QVariant::fromValue<QWidget *>(&w), top});
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), top);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.pos(), place);
        EXPECT_EQ(w.size(), size);
        // The call must not make the window show without activating.
        EXPECT_FALSE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    }
    EXPECT_EQ(failure(QStringLiteral("TopMost"), {QVariant(), true}).number, 91);
}

} // namespace
