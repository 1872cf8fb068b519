// The import frame: runs an import phase over its shop list a page at a time, each row isolated, the
// page's flags set together. Pages the list on the shop server (con_externo); the rows' work is the phase's.
#include "sync/imports/ImportFrame.h"

#include "data/Query.h"
#include "sync/imports/ChunkFlags.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/KeysetPager.h"
#include "sync/run/RunContext.h"

namespace vitrana {

void runImportPhase(RunContext &run, const ImportPhase &phase)
{
    Query &list = *phase.list;
    if (!phase.message.isEmpty())
        run.show(phase.message, phase.label);
    if (run.isOpenCart())
        run.yield();
    list.close();
    phase.assignParams();
    // A page at a time, by key: a first run over years of shop orders holds no more of them at once
    // than the product upload holds products. The count and the progress bar are the whole list's.
    KeysetPager pages{list, phase.key, run.options.importChunk};
    pages.openFirst();
    const int count = pages.count();
    if (!phase.countMessage.isEmpty()) {
        if (count > 0)
            run.log.mostrastatus(phase.countMessage.arg(count), phase.countLabel, true);
        if (run.isOpenCart())
            run.yield();
    }
    if (run.isOpenCart())
        run.setProgress(0, count);
    if (phase.afterCount)
        phase.afterCount(count);

    ChunkFlags flags{run, *phase.flag, phase.kind, run.options.importRowByRow};
    const QString keyColumn = phase.key.section(u'.', -1);
    const auto takeOver = [&] {
        run.isolateRow(phase.kind, QString::number(list.asInteger(keyColumn)), [&] { phase.row(flags); });
    };
    do {
        const QList<qint64> edited = flags.flushAfter([&] {
            phase.readAhead(pages.keys());
            for (list.first(); !list.eof(); list.next()) {
                run.yield();
                if (run.isOpenCart())
                    run.stepProgress();
                if (phase.countRows)
                    run.countRow(takeOver);
                else
                    takeOver();
            }
        });
        for (const qint64 key : edited)
            logLine(run.log, phase.editedLine(key));
        crashPoint(phase.flaggedPoint);
    } while (pages.openNext());
    list.close();
}

} // namespace vitrana
