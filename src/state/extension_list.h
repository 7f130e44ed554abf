// Extension lists, as GLs and window systems hand them out: names separated
// by spaces.
#ifndef QUARBLE_EXTENSION_LIST_H
#define QUARBLE_EXTENSION_LIST_H

// 1 when list holds name as a whole word (so "GL_EXT_fog" is not found in
// "GL_EXT_fog_coord"); 0 for a null or empty list or name, or a name with a
// space in it.
int ExtensionListHas(const char* list, const char* name);

// 1 when the GL extension string holds name as a whole blank-separated word.
// The string is fetched from the current context the first time and kept in
// demo.extensionsString until that context goes.
int HasGlExtension(const char* name);

#endif
