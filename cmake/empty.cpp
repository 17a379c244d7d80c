// Placeholder so that the game library has a source while its folders are empty.
