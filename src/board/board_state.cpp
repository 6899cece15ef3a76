/*
 * Holds the run's single board state, built on first use.
 */
#include "board/board_state.h"

namespace board {

BoardState& Board() {
  static BoardState state;
  return state;
}

}  // namespace board
