/* Anchors the shared library target; the engine and the game are linked in
 * whole, so their JNI_OnLoad and exported functions are part of it. */
int tovimo_library_marker = 1;
