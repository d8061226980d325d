#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit {

// The questions a file manager asks the user. The window's implementation shows dialogs; a headless run and the
// tests answer them without one, so nothing ever waits on a dialog that nobody sees.
class IKvFileManagerUserPrompts : public QObject, private boost::noncopyable
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The file name for Save As; empty when the user cancelled.
    virtual QString getSaveFileName() = 0;
    // Whether to save the modified file first: Yes or Cancel, and No as well when discarding is allowed.
    virtual QMessageBox::StandardButton askSaveChanges(bool allowDiscard) = 0;
    // The file to open; empty when the user cancelled.
    virtual QString getOpenFileName() = 0;
};

} // namespace orvia::config_toolkit
