// Identifiers shared by the resource script and the code.
#ifndef QUARBLE_RESOURCE_H
#define QUARBLE_RESOURCE_H

#define IDI_QUARBLE 1000
#define IDC_ABOUT_RULE 303
#define IDM_ABOUT 40002
#define IDM_EXIT 40010
#define IDM_INSTRUCTIONS 40011
#define IDM_WHOS_RENDERING 40012

#endif
