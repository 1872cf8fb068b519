// Window sources arrive with the desktop issue.
