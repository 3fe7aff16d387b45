#pragma once

namespace test {

// Puts every global of the program back to its start-up value, as a fresh run has it.
void reset_program_state();

}  // namespace test
