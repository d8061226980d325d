/*
 * Holds the process-wide choice of prompts and the headless flag, each in a function-local static
 * reached by reference. current() looks the choice up on every call and falls back to the error
 * stream. The headless flag is only stored here and does not affect that choice.
 */
#include "base/KvUserPrompts.h"

#include <cstdio>

namespace orvia::config_toolkit {

namespace {

class KvErrorStreamPrompts : public KvUserPrompts
{
public:
    void tell(Severity, const QString &title, const QString &text) override { writeToErrorStream(title, text); }
    bool ask(Severity, const QString &title, const QString &text) override
    {
        writeToErrorStream(title, text);
        return false;
    }
    void commitOpenEditor() override { }
};

KvUserPrompts *&installedPrompts()
{
    static KvUserPrompts *prompts = nullptr;
    return prompts;
}

bool &headlessRun()
{
    static bool headless = false;
    return headless;
}

} // namespace

KvUserPrompts &KvUserPrompts::current()
{
    static KvErrorStreamPrompts errorStream;
    if (installedPrompts())
        return *installedPrompts();
    return errorStream;
}

KvUserPrompts *KvUserPrompts::install(KvUserPrompts *prompts)
{
    // Null when the error stream's prompts were in use, so passing the result back to install()
    // restores either state.
    KvUserPrompts *previous = installedPrompts();
    installedPrompts() = prompts;
    return previous;
}

void KvUserPrompts::setHeadless(bool headless)
{
    headlessRun() = headless;
}

bool KvUserPrompts::isHeadless()
{
    return headlessRun();
}

void KvUserPrompts::writeToErrorStream(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace orvia::config_toolkit
