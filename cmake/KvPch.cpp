// The translation unit that carries the project's precompiled header.
