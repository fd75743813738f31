// The example score shipped with the host, built into the program so that validate has a real
// score to run the commands on wherever the program is installed.
#pragma once

namespace finalehost::validate {

extern const char kExampleScoreName[];  // the example's file name in the source tree
extern const char kExampleScoreText[];  // the whole file

}  // namespace finalehost::validate
