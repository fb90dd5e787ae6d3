#pragma once

// The shared retry of write transactions now lives in core; this header stays for the files that
// still include it by this name.
#include "Retry.h"
