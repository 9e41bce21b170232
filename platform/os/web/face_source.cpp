// The face source of the browser build until the page's own font engine serves it: no
// faces at all, so texts are not drawn (the font cache gives every request the empty
// glyph set of its height). This is what the scenario runner under node needs anyway.
#include "platform/core/face_source.h"

const char* const kStockFace = "DejaVu Sans";

struct TSourceFace {};
struct TSourceSize {};

std::shared_ptr<TSourceFace> FindFace(const TRequestKey&) { return nullptr; }

bool ChooseSize(TSourceFace&, const TRequestKey&, TSizeChoice&) { return false; }

TSourceSize* OpenSize(TSizeChoice&, TSizeMetrics&) { return nullptr; }
void CloseSize(TSourceSize*) {}
void RenderGlyph(TSourceSize*, uint8_t, TGlyphImage& glyph) { glyph = TGlyphImage{}; }
void ResetFaceSource() {}
void UseFaceFilesForTests(const std::vector<std::string>&) {}
void UseSystemFacesForTests() {}
