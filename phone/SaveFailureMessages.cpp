/*
 * Maps each kind of save failure to a text key and shows it in a message window when SaveHealth
 * reports one.
 */
#include "phone/SaveFailureMessages.h"

#include "phone/UIUtility.h"

namespace ghostline {

const char* SaveFailureMessages::MessageKey(SaveHealth::FailureKind kind) {
    switch (kind) {
    case SaveHealth::FailureKind::DiskFull:
        return "SaveFailedDiskFull";
    case SaveHealth::FailureKind::NoPermission:
        return "SaveFailedNoAccess";
    case SaveHealth::FailureKind::Other:
        // Leaves the switch for the shared return, so a value outside the listed kinds also gets
        // the general message.
        break;
    }
    return "SaveFailedOther";
}

void SaveFailureMessages::Install() {
    SaveHealth::SetFailureHandler([](const SaveHealth::Failure& failure) {
        UIUtility::ShowLocalizedMsg("GeneralErrorTitle", MessageKey(failure.kind), [] {});
    });
}

} // namespace ghostline
