#pragma once

#include <QString>

#include <optional>

namespace vitrana {

struct Settings;

/// The shop status an ERP order is to be pushed with, or nothing while it is neither finished nor
/// sent. A positive situation decides alone; only without one does the status "F" count.
std::optional<int> statusToPush(const Settings &s, qint64 situacao, const QString &status);

} // namespace vitrana
