/*
 * Keeps one RunSettings per process, built on first use; Settings gives read-only access.
 */
#include "run/run_settings.h"

namespace run {

RunSettings& MutableSettings() {
  static RunSettings settings;
  return settings;
}

const RunSettings& Settings() { return MutableSettings(); }

}  // namespace run
