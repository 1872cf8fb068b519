#pragma once

#include <QString>

namespace vitrana {

/// Whether ALERTA_URL can receive alerts: an http:// or https:// address with a host. Empty
/// (no alerts) is not usable either, and draws no warning.
bool alertAddressUsable(const QString &url);

/// The warning ALERTA_URL draws, empty when none: an address that cannot receive alerts (they
/// are then neither queued nor posted), or http:// to another machine (the alerts travel in
/// clear). A warning only: syncing goes on whatever the address.
QString alertAddressWarning(const QString &url);

} // namespace vitrana
