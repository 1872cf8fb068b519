#pragma once

namespace vitrana {

class RunContext;

// The catalogue phases of a run (ERP to shop), in run order. Each raises an error to the run when
// its work fails.

/// Brands to shop manufacturers with their store link.
void sendBrands(RunContext &run);
/// Groups to shop categories (OpenCart) or descriptions and links (WordPress).
void sendGroups(RunContext &run);
/// Subgroups to shop categories under their group (OpenCart) or attributes (WordPress).
void sendSubgroups(RunContext &run);
/// Units to shop weight-class descriptions.
void sendUnits(RunContext &run);
/// Products with description, catalogue row, links and placeholder image.
void sendProducts(RunContext &run);

} // namespace vitrana
