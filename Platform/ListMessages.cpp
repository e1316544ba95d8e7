#include "Platform/ListMessages.h"

#include "Platform/ListBox.h"

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ListBox* box = ListBox::FromHandle(hWnd);
    if (box == nullptr) {
        return 0;
    }
    return box->HandleMessage(Msg, wParam, lParam);
}
