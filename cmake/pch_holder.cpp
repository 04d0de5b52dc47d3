// The one source of the libraries that hold the shared precompiled headers
// (cmake/Quasivolt.cmake, qv_use_shared_pch): a library needs a file to compile.
