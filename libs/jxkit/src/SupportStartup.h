#pragma once

// Start-up of the support units, in the order they depend on each other:
//   1. the translation platform (language, catalogs, domain "default"),
//   2. u_jxTranslator (runtime-library domain, form-translation exclusions),
//   3. u_jxConvertUtils (the one-letter answers must be single letters;
//      raises EAssertionFailed otherwise, which ends start-up),
//   4. u_jxFileUtils (no critical-error mode to set here),
//   5. u_jxLogging (a discarding process-wide logger).
// The program's main calls it first thing; each step runs only once.
void InitializeSupportUnits();

// Shutdown: releases the process-wide logger, which closes a log file.
void FinalizeSupportUnits();
