// The reports on the tagged files: on screen, in "SENDTIME.TXT", on the printer, and the send list.
#pragma once

struct Program;

void ShowScreenReport(Program& P);
void WriteTimeReport(Program& P);
void PrintTimeReport(Program& P);
void WriteSendList(Program& P);
