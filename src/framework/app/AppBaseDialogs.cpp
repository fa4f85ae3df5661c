// Framework dialogs kept by id, and widgets deleted once no step still uses them.
#include "framework/app/AppBase.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

// Tags the widget with the update depth at the moment of the call; ProcessSafeDeleteList compares
// that tag with the depth it runs at to decide whether the widget may be deleted yet.
void AppBase::SafeDeleteWidget(Widget* widget) {
  mSafeDeleteList.emplace_back(mUpdateAppDepth, widget);
}

void AppBase::ProcessSafeDeleteList() {
  // Entries tagged with a depth below the current one stay queued, and all others are deleted. For
  // example, a widget queued at depth 1 is kept while this runs at depth 2 and deleted on a later
  // pass at depth 1.
  for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
    // Queued inside a nested step: an outer update may still hold it.
    if (it->first < mUpdateAppDepth) {
      ++it;
      continue;
    }
    Widget* widget = it->second;
    // erase hands back the next iterator, and the widget is deleted only after it has left the
    // list.
    it = mSafeDeleteList.erase(it);
    delete widget;
  }
}

Dialog* AppBase::NewDialog(int32_t id, bool isModal, const std::string& header,
                           const std::string& lines, const std::string& footer,
                           int32_t buttonMode) {
  return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* AppBase::DoDialog(int32_t id, bool isModal, const std::string& header,
                          const std::string& lines, const std::string& footer,
                          int32_t buttonMode) {
  // Clears any dialog already under this id, so the map holds at most one dialog per id;
  // AddDialog's own KillDialog then finds nothing.
  KillDialog(id);
  Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
  AddDialog(id, dialog);
  return dialog;
}

void AppBase::AddDialog(int32_t id, Dialog* dialog) {
  KillDialog(id);
  // A width of 0 marks an unsized dialog: it gets half the app width, is centred horizontally and
  // sits a fifth of the way down. For 800x600 that is width 400 at x 200, y 120, with its height
  // from GetPreferredHeight(400).
  if (dialog->mWidth == 0) {
    const int32_t width = mWidth / 2;
    dialog->Resize((mWidth - width) / 2, mHeight / 5, width, dialog->GetPreferredHeight(width));
  }
  mDialogMap[id] = dialog;
  mDialogList.push_back(dialog);
  mWidgetManager->AddWidget(dialog);
  // KillDialog undoes both of these steps for modal dialogs.
  if (dialog->IsModal()) {
    mWidgetManager->AddBaseModalDefault(dialog);
    ModalOpen();
  }
}

void AppBase::AddDialog(Dialog* dialog) { AddDialog(dialog->mId, dialog); }

bool AppBase::KillDialog(int32_t id) {
  const auto found = mDialogMap.find(id);
  if (found == mDialogMap.end()) return false;
  Dialog* dialog = found->second;
  // A result still at -1 becomes 0 before the dialog is taken down.
  if (dialog->mResult == -1) dialog->mResult = 0;
  mDialogList.remove(dialog);
  mDialogMap.erase(found);
  if (dialog->mParent != nullptr) dialog->mParent->RemoveWidget(dialog);
  if (dialog->IsModal()) {
    ModalClose();
    mWidgetManager->RemoveBaseModal(dialog);
  }
  // Deletion is deferred, so the pointer stays valid until ProcessSafeDeleteList runs at an
  // eligible depth. The method returns false only when no dialog has this id.
  SafeDeleteWidget(dialog);
  return true;
}

bool AppBase::KillDialog(Dialog* dialog) { return KillDialog(dialog->mId); }

Dialog* AppBase::GetDialog(int32_t id) {
  const auto found = mDialogMap.find(id);
  return found == mDialogMap.end() ? nullptr : found->second;
}

void AppBase::DialogButtonPressed(int32_t dialogId, int32_t buttonId) {
  // Yes and No are forwarded with the dialog id offset by 2000 and 3000, so dialog 5 gives 2005 or
  // 3005; other buttons are not forwarded.
  if (buttonId == Dialog::ID_YES)
    ButtonPressed(dialogId + 2000);
  else if (buttonId == Dialog::ID_NO)
    ButtonPressed(dialogId + 3000);
}

void AppBase::DialogButtonReleased(int32_t dialogId, int32_t buttonId) {
  if (buttonId == Dialog::ID_YES)
    ButtonReleased(dialogId + 2000);
  else if (buttonId == Dialog::ID_NO)
    ButtonReleased(dialogId + 3000);
}

} // namespace Kit
