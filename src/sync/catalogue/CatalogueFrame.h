#pragma once

namespace vitrana {

struct CataloguePhase;
class ListChunks;
class RunContext;

// The frame of a catalogue phase: the one place that picks how its rows go to the shop, row by row
// or a chunk at a time.

/// A catalogue phase in the frame of a list phase (RunContext::runListPhase), each row written as
/// @p phase plans it. When the run's options.catalogueRowByRow is set or either link is in a dry run
/// (which records the statements each row would send), row by row over the phase's list
/// (RowByRowWriter). Otherwise the rows come a chunk at a time from @p chunks (opened where the
/// list would be): one yield per chunk, then the chunk's rows are planned and sent together
/// (CatalogueChunk). A chunk that fails is written again row by row, so that only the row that
/// causes the error fails; the writes the chunk made are made again, unchanged. Either way a
/// failing row fails alone (RunContext::isolateRow, named by its ERP table and code) and the
/// phase goes on; a fault of the whole server or a lost link still ends the phase. The progress
/// bar moves per row either way. The chunked way keeps the shop
/// link from chunk to chunk; the run closes it at its end.
void runCataloguePhase(RunContext &run, const CataloguePhase &phase, ListChunks &chunks);
/// The same with the phase's list read whole, in its own order (WholeListChunks).
void runCataloguePhase(RunContext &run, const CataloguePhase &phase);

} // namespace vitrana
