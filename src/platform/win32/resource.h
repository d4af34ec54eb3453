/* The ids of the progress dialog, shared by viapath.rc and the dialog code. */
#pragma once

#define VIAPATH_IDD_PROGRESS 101      /* the dialog resource */
#define VIAPATH_IDC_PROGRESS_BAR 1000 /* its msctls_progress32 control */
#define VIAPATH_IDC_BUTTON 1          /* its one button, IDOK */
