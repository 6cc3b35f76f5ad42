// Filled by the game engine.
