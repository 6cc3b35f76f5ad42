// Filled by the game window.
