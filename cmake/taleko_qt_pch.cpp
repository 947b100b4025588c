// The target that makes the window targets' precompiled header (cmake/TalekoPch.cmake) compiles
// nothing of its own.
