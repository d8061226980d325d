#pragma once

#include "plexa/ui/IKvDesignLink.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvia::config_toolkit {
class KvCommandLineParser;
class KvDesignFileUserPrompts;
class KvDesignOpenAhead;
} // namespace orvia::config_toolkit

namespace orvia::plexa {

class KvDesignManager;

// How the tool window reaches the design: the window knows only the link, the link drives the tool's design
// manager. It also keeps what a run without a user needs to say why a design did not open or generate.
class KvDesignManagerLink : public QObject, public tool::IKvDesignLink
{
    Q_OBJECT

public:
    // Lives as a child of the manager. Relative design paths are taken against the base directory (the directory
    // the program started in), whatever the current directory has become since.
    explicit KvDesignManagerLink(KvDesignManager *manager, const QDir &baseDirectory = QDir::current());
    ~KvDesignManagerLink() override;

    // Makes the prompts a design manager asks the user with.
    using PromptsMaker = std::function<config_toolkit::KvDesignFileUserPrompts *()>;

    // Makes a design manager with the design-file prompts (or those the maker gives), as a child of the window,
    // and its link. The managers it makes take the open ahead, when given, on their first open.
    static Factory factory(const QDir &baseDirectory = QDir::current(), PromptsMaker makePrompts = {},
                           config_toolkit::KvDesignOpenAhead *openAhead = nullptr);
    // Starts opening the command line's design file on a second thread, as the link will open it, while the window
    // is built. Null when the command line names no design file.
    static std::unique_ptr<config_toolkit::KvDesignOpenAhead>
    openAhead(const QDir &baseDirectory, const config_toolkit::KvCommandLineParser &parser);

    bool openFile(const QString &path) override;
    QString fileName() const override;
    bool isFileModified() override;
    bool hasUnsavedPins() const override;
    bool requestClose(bool withCancel) override;
    bool saveDesign() override;
    std::vector<config_toolkit::KvNotice> designNotices() const override;

    KvDesignManager *manager() const { return m_manager; }
    // Why the last open left no design open, or left one whose touch block could not be read (at the open or after
    // a save); empty when it opened and was read.
    const QString &openFailure() const { return m_openFailure; }
    QString generationFailure() const override { return m_generationFailure; }

private:
    // Why the design at the path cannot be used, with the reason its touch block could not be read.
    static QString unusableDesign(const QString &path, const QString &reason);
    void onCodeGenerationFailed(const QString &message, const QString &info, const QString &details);
    void reportGenerationNoticesToBuildLog() const;

    KvDesignManager *m_manager;
    QDir m_baseDirectory;
    QString m_openFailure;
    QString m_generationFailure;
};

} // namespace orvia::plexa
