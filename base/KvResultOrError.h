#pragma once

#include "base/KvError.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace orvia::config_toolkit {

// A KvError that carries a value of T on success. Asking a failed result for its value throws.
template<typename T> class KvResultOrError : public KvError
{
public:
    KvResultOrError(const T &value)
        : KvError(KvError::success())
        , m_value(value)
    {
    }
    KvResultOrError(T &&value)
        : KvError(KvError::success())
        , m_value(std::move(value))
    {
    }
    KvResultOrError(const KvError &error)
        : KvError(error)
    {
    }

    bool hasValue() const { return m_value.has_value(); }
    const KvError &error() const { return *this; }

    const T &value() const
    {
        if (!m_value)
            throw std::runtime_error(message().toStdString());
        return *m_value;
    }
    T &value()
    {
        if (!m_value)
            throw std::runtime_error(message().toStdString());
        return *m_value;
    }

private:
    std::optional<T> m_value;
};

} // namespace orvia::config_toolkit
