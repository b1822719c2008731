// Placeholder so that the library exists before its first source file; delete when a real one lands.
