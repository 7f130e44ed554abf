/*
 * Builds the checker image, uploads it with its mipmaps once, and sets wrapping, filtering and
 * coordinate generation on each call. SetupTexture needs a current context and acts on whichever
 * 2D texture is bound; textureBuilt in the demo record keeps later calls from uploading again.
 */
#include "render/texture.h"

#include <cstdlib>

#include "state/gl_api.h"

#include "state/demo_state.h"

void BuildCheckerImage(unsigned char* image)
{
    for (int r = 0; r < kCheckerSize; ++r) {
        for (int c = 0; c < kCheckerSize; ++c) {
            // The tested bit of r ^ c flips every 8 texels along either axis: row 0, column 8 is
            // grey, row 8, column 8 white again.
            unsigned char level = ((r ^ c) & kCheckerSquare) ? 128 : 255;
            unsigned char* texel = image + 4 * (r * kCheckerSize + c);
            texel[0] = level;
            texel[1] = level;
            texel[2] = level;
            texel[3] = 255;
        }
    }
}

// The image is released once uploaded: the GL keeps its own copy and
// nothing reads ours again.
static void LoadCheckerTexture()
{
    unsigned char* image = (unsigned char*)malloc(kCheckerSize * kCheckerSize * 4);
    // textureBuilt stays 0 here, so the next SetupTexture call tries again.
    if (!image)
        return;
    BuildCheckerImage(image);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, kCheckerSize, kCheckerSize, GL_RGBA,
                      GL_UNSIGNED_BYTE, image);
    free(image);
    demo.textureBuilt = 1;
}

void SetupTexture(int mode)
{
    if (!demo.textureBuilt)
        LoadCheckerTexture();
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLfloat)GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLfloat)GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLfloat)GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLfloat)GL_LINEAR_MIPMAP_NEAREST);
    // Mode 2 has the GL derive S and T from the normals; otherwise generation must be off, or it
    // would override the coordinates supplied with the vertices.
    if (mode == 2) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, (GLfloat)GL_SPHERE_MAP);
        glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, (GLfloat)GL_SPHERE_MAP);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLfloat)GL_MODULATE);
}
