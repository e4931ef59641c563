#pragma once

/* The largest settings file the daemon loads (its settings dump) and the library imports (an
 * export file): no setting value the driver stores can be larger. */

enum { kVornMaxSettingsFileBytes = 16 * 1024 * 1024 };
