/*
 * Uses the owner's own Collider unless one was wired before Awake.
 */
#include "school/EnvItemInfo.h"

#include "school/Collider.h"

namespace ghostline {

void EnvItemInfo::Awake() {
    if (!collider)
        collider = Owner().GetComponent<Collider>();
}

} // namespace ghostline
