// The designer's 16 x 16 tool-bar and menu glyphs, drawn in code: one image
// per command in ImageList1, in the order of TDesignGlyph.
#pragma once

namespace kiv {

class TCustomImageList;

enum TDesignGlyph : int {
    dgNew,
    dgOpen,
    dgSave,
    dgImport,
    dgExport,
    dgCopy,
    dgPaste,
    dgInsertRow,
    dgAppendRow,
    dgDeleteRow,
    dgInsertCol,
    dgAppendCol,
    dgDeleteCol,
    dgPageLine,
    dgInspector,
    dgPreview,
    dgOK,
    dgCancel,
    dgMerge,
    dgAllFrame,
    dgOutFrame,
    dgNoFrame,
    dgCellStyle,
    dgColumnStyle,
    dgBold,
    dgItalic,
    dgFontColor,
    dgUnderLine,
    dgLeftJustify,
    dgCenter,
    dgRightJustify,
    dgCut,
    dgPrint,
    dgPicture,
    dgUnMerge,
    dgCount,
};
// The font-colour button takes image 26 of the list.
static_assert(dgFontColor == 26);

// Appends the dgCount glyphs to List (16 x 16, transparent background).
void AddDesignGlyphs(TCustomImageList& List);

}  // namespace kiv
