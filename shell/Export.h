// The effect's exported names keep default visibility in a build that hides
// everything else.
#pragma once

#define UMBRIX_EXPORT __attribute__((visibility("default")))
