#pragma once

#include <QString>

namespace vitrana {

/// Where each signed request's nonce and timestamp come from, so that tests can fix them.
class OAuthStamps
{
public:
    virtual ~OAuthStamps() = default;
    /// A fresh random nonce: 32 letters and digits, never the same twice in practice.
    virtual QString nonce();
    /// Seconds since 1970-01-01 UTC, now.
    virtual qint64 timestamp();
};

} // namespace vitrana
