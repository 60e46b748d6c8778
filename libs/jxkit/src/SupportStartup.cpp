/*
 * Runs the start-up steps of the support units in a fixed order, translation first; of these steps
 * only logging has a counterpart at shutdown.
 */
#include "libs/jxkit/src/SupportStartup.h"

#include "libs/jxkit/src/u_jxConvertUtils.h"
#include "libs/jxkit/src/u_jxFileUtils.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/gettext/Gettext.h"

void InitializeSupportUnits() {
    Gettext::Initialize();
    InitializeTranslator();
    InitializeConvertUtils();
    InitializeFileUtils();
    InitializeLogging();
}

void FinalizeSupportUnits() {
    FinalizeLogging();
}
