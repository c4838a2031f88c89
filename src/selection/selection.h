// File selection: the search spec, the Catalogue of matching files and the tagging browser.
#pragma once

struct Program;

// Mode 'N' asks for the file spec; any other mode ('I') takes Settings.FileSpec.
void PromptSearchSpec(Program& P, char Mode);
// Returns only after Reenter, with the new SearchSpec; Exit ends the program with code 0.
void NoFilesDialog(Program& P);

// Searches with SearchSpec and links every non-empty match into the Catalogue ring.
void BuildCatalogue(Program& P);
void ClearEntry(Program& P);
void PadName(Program& P);

void BrowseCatalogue(Program& P);
void UpdateTotals(Program& P, bool Tagging);
