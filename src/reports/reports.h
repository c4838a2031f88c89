// The reports on the tagged files: on screen, in "SENDTIME.TXT", on the printer, and the send list.
#pragma once

struct Program;
class TextFile;

void ShowScreenReport(Program& P);
void WriteTimeReport(Program& P);
// The same through a file object the caller keeps, so the benchmarks can count its host writes.
void WriteTimeReport(Program& P, TextFile& report);
void PrintTimeReport(Program& P);
void WriteSendList(Program& P);
