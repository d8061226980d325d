#pragma once

#include <QApplication>
#include <QDir>

namespace orvia::config_toolkit {

// The toolkit's application object: remembers the directory current at start-up and turns the desktop's
// file-open requests into openFile, with relative names taken against that start directory.
class KvApplication : public QApplication
{
    Q_OBJECT

public:
    KvApplication(int &argc, char **argv);
    ~KvApplication() override;

    const QDir &startDirectory() const { return m_startDirectory; }
    // Delivers the event; a run that ran out of memory while handling it ends with a message.
    bool notify(QObject *receiver, QEvent *event) override;

signals:
    void openFile(const QString &file);

protected:
    bool event(QEvent *event) override;

private:
    const QDir m_startDirectory;
};

} // namespace orvia::config_toolkit
