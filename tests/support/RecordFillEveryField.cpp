// The generated fillEveryField test helpers, compiled once for every test binary.
#include "records/testing/FillEveryFieldDefinitions.h"
