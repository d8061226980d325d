// Build-time tool: renders an HTML document to an A4 PDF with Qt's own text document and PDF writer.
// Usage: kv_doc_renderer <input.html> <output.pdf>
#include "base/KvSafeFileWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "kv_doc_renderer: %s\n", qUtf8Printable(message));
    return 1;
}

bool readHtml(const QString &path, QString &html)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    html = QString::fromUtf8(file.readAll());
    return true;
}

// Lays the document out on A4 pages (the text document adds its own margins and page numbers) and writes
// them to the device.
void printDocument(const QTextDocument &document, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("kv_doc_renderer"));
    document.print(&writer);
}

} // namespace

int main(int argc, char **argv)
{
    // A build machine may have no display; the text layout needs fonts only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return fail(QStringLiteral("usage: kv_doc_renderer <input.html> <output.pdf>"));
    const QString inputPath = arguments.at(1);
    const QString outputPath = arguments.at(2);

    QString html;
    if (!readHtml(inputPath, html))
        return fail(QStringLiteral("cannot read '%1'").arg(inputPath));

    // Pictures are named relative to the HTML file, as a browser would take them.
    QTextDocument document;
    document.setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(inputPath).toString());
    document.setHtml(html);

    // The PDF replaces the previous one only when it was written completely and is on the disk.
    using orvia::config_toolkit::KvSafeFileWriter;
    KvSafeFileWriter output(outputPath);
    const KvSafeFileWriter::Result opened = output.open();
    if (!opened.isSuccess())
        return fail(QStringLiteral("cannot open '%1' for writing: %2").arg(outputPath, opened.reason));
    printDocument(document, output.device());
    if (output.device().size() == 0)
        return fail(QStringLiteral("nothing was rendered to '%1'").arg(outputPath));
    const KvSafeFileWriter::Result committed = output.commit();
    if (!committed.isSuccess())
        return fail(QStringLiteral("cannot write '%1': %2").arg(outputPath, committed.reason));
    return 0;
}
