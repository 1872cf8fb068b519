#pragma once

#include <QStringList>

namespace vitrana::test {

/// Starts `--sync --config` of @p executable on each of @p configs at once and waits for all:
/// each must end with 0, or with 3 saying "sincronização já em andamento" (one that found another
/// running and touched nothing).
void expectSyncsAtOnce(const QString &executable, const QStringList &configs);

} // namespace vitrana::test
