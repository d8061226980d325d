/*
 * Exports the register map of a configuration as a PDF and reads it back with the poppler tools to
 * check its text, page format and copied characters. The fixture gives each test its own temporary
 * directory and an empty configuration; a test adds widgets first and then exports, since the
 * report shows the configuration as it is at that moment. Failed exports are checked for their
 * message and for what they leave on disk. The last test skips the PDF and looks at the rows the
 * generator puts in place of a template line.
 */
#include "plexa/generation/KvPdfGenerator.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvGeneralProperties.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::test;
using Type = KvEnum::WidgetType;

namespace {

// The output of a poppler tool run on the file.
QString popplerOutput(const char *tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    // A missing tool fails the test instead of skipping it. Callers get an empty string and go on,
    // so their own checks for text may fail too.
    if (program.isEmpty()) {
        ADD_FAILURE() << tool << " is not installed (poppler-utils)";
        return QString();
    }
    QProcess process;
    process.start(program, arguments);
    // False when the process did not start as well as when it runs longer than 60 seconds, so both
    // are reported as a failure of the tool.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    // Compatibility normalisation undoes the ligatures the PDF's fonts print ("fi" in "Configuration").
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

class RegisterMapPdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test of the fixture, so installing has to work when repeated within one
        // process.
        KvPlexaGenerators::install();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // directory or a configuration.
        ASSERT_TRUE(directory.isValid());
        configuration = newConfiguration();
    }

    // Exports and returns the report's text, laid out as on the page.
    QString exportText(const QString &name)
    {
        KvConfigManager manager(configuration.get());
        const QString path = directory.filePath(name);
        const auto result = manager.exportRegisterMapPdf(path);
        EXPECT_FALSE(result.isFailure()) << result.message().toStdString();
        // The final "-" sends the text to standard output. The layout option keeps the cells of a
        // table row on one line, which the row patterns of the tests depend on.
        return popplerOutput("pdftotext", { QStringLiteral("-layout"), path, QStringLiteral("-") });
    }

    QTemporaryDir directory;
    std::unique_ptr<KvConfiguration> configuration;
};

} // namespace

TEST_F(RegisterMapPdfTest, ListsEveryRegisterUnderTheTitlePage)
{
    // Gives each button three sensor entries, so the two buttons below fill sensorContext[0] to
    // [5].
    configuration->generalProperties()->multiFreqScanEn()->setValue(true);
    addWidget(*configuration, Type::ZEDO_BUTTON);
    addWidget(*configuration, Type::ZEDO_BUTTON);
    const QString text = exportText(QStringLiteral("map.pdf"));

    EXPECT_TRUE(text.contains(QStringLiteral("Plexa Register Map")));
    EXPECT_TRUE(text.contains(QStringLiteral("Configurator version: 2.0")));
    // Padded to four lower-case hexadecimal digits, so 0xab is looked for as 0x00ab.
    const QString id = QStringLiteral("0x%1").arg(configuration->configId(), 4, 16, QLatin1Char('0'));
    // The layout mode turns the gap between label and value into one or two spaces, so both are
    // accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("Configuration ID: ") + id)
                || text.contains(QStringLiteral("Configuration ID:  ") + id))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("kv_stc_plexa_tuner_t kv_plexa_tuner")));

    // Later elements show the size of those before them: widgetContext[1] lies 48 bytes after [0],
    // so fingerTh moves from 48 to 96. Sensor entries start at 136 and take 10 bytes each, which
    // puts bslnExt of entry 5 at 136 + 50 + 9 = 195. A new field in any of these structures moves
    // the offsets after it.
    const struct
    {
        const char *type;
        const char *name;
        int size;
        int offset;
        const char *reset;
    } rows[] = {
        { "uint16_t", "kv_plexa_tuner.commonContext.configId", 2, 0, "Y" },
        { "uint32_t", "kv_plexa_tuner.commonContext.ptrSSCallback", 4, 8, "Y" },
        { "uint16_t", "kv_plexa_tuner.widgetContext[0].fingerTh", 2, 48, "N" },
        { "uint16_t", "kv_plexa_tuner.widgetContext[1].fingerTh", 2, 96, "N" },
        { "uint8_t", "kv_plexa_tuner.widgetContext[1].idacMod[2]", 1, 121, "Y" },
        { "uint16_t", "kv_plexa_tuner.sensorContext[0].raw", 2, 136, "Y" },
        { "uint8_t", "kv_plexa_tuner.sensorContext[5].bslnExt", 1, 195, "Y" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The name is escaped because its dots and brackets mean something in a pattern: [0]
        // unescaped would match a plain 0. Access may be RO or RW, as it is not what this test
        // checks.
        const QRegularExpression pattern(
            QStringLiteral("%1\\s+%2\\s+%3\\s+%4\\s+R[OW]\\s+%5")
                .arg(QLatin1String(row.type), QRegularExpression::escape(QLatin1String(row.name)),
                     QString::number(row.size), QString::number(row.offset), QLatin1String(row.reset)));
        EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("sensorContext[6]")));

    const QString info = popplerOutput("pdfinfo", { directory.filePath(QStringLiteral("map.pdf")) });
    const QRegularExpression pageSize(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto size = pageSize.match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // An A4 page on its side measures about 842 by 595 points; the tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(size.captured(1).toDouble(), 842, 2) << "A4 landscape";
    EXPECT_NEAR(size.captured(2).toDouble(), 595, 2) << "A4 landscape";
    // A lower bound, since the table may run over several pages. If the line is missing, the
    // captured text is empty, converts to 0 and fails the check.
    EXPECT_GE(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt(), 3);

    // The title page, the legal page and the table pages, each starting where it should.
    const QString map = directory.filePath(QStringLiteral("map.pdf"));
    // The same number as first and last page limits the extraction to that one page.
    const auto page = [&map](int number) {
        return popplerOutput("pdftotext",
                             { QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"),
                               QString::number(number), QStringLiteral("-layout"), map, QStringLiteral("-") });
    };
    EXPECT_TRUE(page(1).contains(QStringLiteral("Plexa Register Map")));
    EXPECT_TRUE(page(2).contains(QStringLiteral("Trademarks")));
    EXPECT_TRUE(page(3).contains(QStringLiteral("kv_plexa_tuner.commonContext.configId")));
}

namespace {

// The text a reader copies out of the PDF: the Unicode values the fonts' ToUnicode maps give their glyphs, as
// hexadecimal code units (text extraction tools decompose ligatures themselves, so they cannot show this).
QStringList glyphTexts(const QByteArray &pdf)
{
    QStringList texts;
    static const QRegularExpression unicode(QStringLiteral("<([0-9A-Fa-f]{4,})>"));
    // Walks the raw file from one "stream" keyword to the next. The search also stops inside
    // "endstream"; the span from there begins with object text, does not inflate and is normally
    // passed over, and the next step reaches the real stream.
    for (int start = pdf.indexOf("stream"); start >= 0; start = pdf.indexOf("stream", start + 1)) {
        const int begin = pdf.indexOf('\n', start) + 1;
        const int end = pdf.indexOf("endstream", begin);
        // Without a line end after the keyword, begin is -1 + 1 = 0; this and a missing
        // "endstream" end the walk.
        if (begin <= 0 || end < 0)
            break;
        const QByteArray content = pdf.mid(begin, end - begin);
        // qUncompress expects four bytes with the expected size, high byte first, ahead of the
        // zlib data. PDF streams lack them, so 0x00100000 (1 MiB) is put in front. The explicit
        // length 4 is needed because the literal contains zero bytes.
        const QByteArray inflated = qUncompress(QByteArray("\x00\x10\x00\x00", 4) + content);
        // An empty result means the stream was not zlib data, so its bytes are searched as they
        // stand.
        const QString map = QString::fromLatin1(inflated.isEmpty() ? content : inflated);
        if (!map.contains(QStringLiteral("beginbfrange")) && !map.contains(QStringLiteral("beginbfchar")))
            continue;
        for (auto match = unicode.globalMatch(map); match.hasNext();)
            texts << match.next().captured(1).toUpper();
        start = end;
    }
    return texts;
}

} // namespace

// Register and field names are copied from the report into code: no glyph copies as a ligature character (such as
// "fi" drawn as one glyph, which pastes as U+FB01).
TEST_F(RegisterMapPdfTest, TextCopiesWithoutLigatures)
{
    addWidget(*configuration, Type::ZEDO_BUTTON);
    // The field name contains "fi", so the page is known to hold a pair of letters that a font
    // could join.
    EXPECT_TRUE(exportText(QStringLiteral("ligatures.pdf")).contains(QStringLiteral("commonContext.configId")));
    QFile pdf(directory.filePath(QStringLiteral("ligatures.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QStringList texts = glyphTexts(pdf.readAll());
    // 0066 is the letter f. Without this check an export whose maps were not found would give an
    // empty list, and the loop below would pass without testing anything.
    ASSERT_TRUE(texts.contains(QStringLiteral("0066"))) << "the fonts map their glyphs to text";
    for (const QString &text : texts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("FB0"))) << text.toStdString();
}

TEST_F(RegisterMapPdfTest, EmptyConfigurationListsTheCommonContext)
{
    const QString text = exportText(QStringLiteral("empty.pdf"));
    // One row for each field of the common context, so adding or removing a field there changes
    // the 15.
    EXPECT_EQ(text.count(QStringLiteral("kv_plexa_tuner.commonContext.")), 15) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("widgetContext[")));
}

TEST_F(RegisterMapPdfTest, TheUserNameIsShownAsText)
{
    const QByteArray user = qgetenv("USER");
    // The report is made from HTML, so a name with markup has to be escaped on the way, or it
    // would print as a bold "a&b" without its tags. The environment belongs to the whole process,
    // so the saved value goes back right after the export.
    qputenv("USER", "<b>a&b</b>");
    const QString text = exportText(QStringLiteral("user.pdf"));
    qputenv("USER", user);
    EXPECT_TRUE(text.contains(QStringLiteral("User: <b>a&b</b>"))) << text.toStdString();
}

TEST_F(RegisterMapPdfTest, AFileThatCannotBeWrittenIsReported)
{
    KvConfigManager manager(configuration.get());
    // The parent folder does not exist, and the export must report this rather than create it.
    const QString path = directory.filePath(QStringLiteral("no such folder/map.pdf"));
    const auto result = manager.exportRegisterMapPdf(path);
    EXPECT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(QStringLiteral("map.pdf"))) << result.message().toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A disk that fills up while the report is written: the export fails naming the file and the system's reason, and
// the report written before stays byte for byte.
TEST_F(RegisterMapPdfTest, AFullDiskKeepsTheEarlierReport)
{
    KvConfigManager manager(configuration.get());
    const QString path = directory.filePath(QStringLiteral("map.pdf"));
    // Must succeed, because the rest of the test compares against this first report.
    ASSERT_FALSE(manager.exportRegisterMapPdf(path).isFailure());
    const QByteArray before = orvia::test::readFile(path);
    // Makes the second report differ from the first, so equal bytes afterwards prove that the
    // first one was kept.
    addWidget(*configuration, Type::ZEDO_BUTTON);
    orvia::config_toolkit::KvError result = orvia::config_toolkit::KvError::success();
    {
        // Half the size of the first report stops the larger second one partway. The inner scope
        // lifts the limit before the files are read back, which is why result is declared outside
        // it.
        orvia::test::KvFileSizeLimit limit(before.size() / 2);
        result = manager.exportRegisterMapPdf(path);
    }
    EXPECT_TRUE(result.isFailure());
    EXPECT_EQ(result.message().toStdString(),
              QStringLiteral("Cannot write the register map to %1: File too large").arg(path).toStdString());
    EXPECT_EQ(orvia::test::readFile(path), before);
    // No temporary or partial file may stay beside the report.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList { QStringLiteral("map.pdf") });
}

TEST_F(RegisterMapPdfTest, ReportRowsFollowTheRegisterMap)
{
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvPdfGenerator generator(*configuration);
    generator.fillValues(QStringLiteral("kvcfg_plexa"));
    QString line = QStringLiteral("`$TUNER_CONTEXT`");
    // Replaces the placeholder in the line itself. The values must have been filled in before.
    generator.processLine(line);
    EXPECT_TRUE(line.startsWith(
        QStringLiteral("<tr><td>uint16_t</td><td>kv_plexa_tuner.commonContext.configId</td><td>2</td><td>0</td>")));
    // With a single button and no multi-frequency scan, sensorContext[0] is the last element and
    // bslnExt its last field, so the rows end at offset 97. Either access is accepted.
    EXPECT_TRUE(line.endsWith(QStringLiteral("<td>kv_plexa_tuner.sensorContext[0].bslnExt</td><td>1</td><td>97</td>"
                                             "<td>RW</td><td>Y</td></tr>"))
                || line.endsWith(QStringLiteral("<td>kv_plexa_tuner.sensorContext[0].bslnExt</td><td>1</td><td>97</td>"
                                                "<td>RO</td><td>Y</td></tr>")))
        << line.toStdString();
    QString id = QStringLiteral("`$CONFIG_ID`");
    generator.processLine(id);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[0-9a-f]{4}$")).match(id).hasMatch()) << id.toStdString();
}
