// The program's routines that write the scale data files into AppPath + "FILES/" from the attached
// user database, driving the calling window's two progress bars (pbProc for the file, pbTotal for the
// whole operation) and showing their own box on failure. Both bars belong to one window derived from
// TSimpleForm; while a routine runs that window is busy (client panel disabled, no closing).
#pragma once

class QProgressBar;

// products.dat, format.dat, text.dat, barcode.dat and logo.dat; true when all five are written.
bool BuildScaleFiles(QProgressBar *pbProc, QProgressBar *pbTotal);
// keyboard.dat of the layout whose NUM is `layout` (layout 0 in working mode 2000).
bool BuildKeyboardFile(QProgressBar *pbProc, QProgressBar *pbTotal, int layout);
