// What closing the window may lose: a running job, or a master never saved,
// the main screen's or the album's.
#include "MainScene.h"

// Calls quit at once if nothing would be lost. Otherwise it asks one question, for the first case
// that applies: a running job, an unsaved master, then the album. The call returns before the
// answer comes, so quit is copied into the callbacks.
void MainScene::askBeforeQuitting (std::function<void()> quit)
{
    if (quitQuestionOpen)
        return;

    // Shared by the three questions. quitQuestionOpen keeps a second attempt to close from
    // stacking another box on the first.
    const auto ask = [this, quit] (juce::MessageBoxOptions options, std::function<void (int)> answer)
    {
        quitQuestionOpen = true;
        juce::AlertWindow::showAsync (options.withIconType (juce::MessageBoxIconType::QuestionIcon).withAssociatedComponent (this),
                                      [safeThis = juce::Component::SafePointer<MainScene> (this), answer] (int result)
                                      {
                                          // The window can be gone by the time an answer arrives.
                                          // This test also covers the answer functions, which use
                                          // a plain this pointer.
                                          if (safeThis == nullptr)
                                              return;
                                          // Cleared before the answer runs, so that a later
                                          // attempt to quit can ask again whatever the answer
                                          // does.
                                          safeThis->quitQuestionOpen = false;
                                          answer (result);
                                      });
    };

    if (processor->status.load() == Processing)
    {
        ask (juce::MessageBoxOptions()
                 .withTitle ("Processing is running")
                 .withMessage ("The track is still being processed. Quitting cancels it.")
                 .withButton ("Cancel job and quit")
                 .withButton ("Keep working"),
             [this, quit] (int result)
             {
                 // 1 is the first button. Closing the box in another way counts as keeping on
                 // working.
                 if (result != 1)
                     return;
                 processor->cancel();
                 quit();
             });
        return;
    }

    if (hasUnsavedMaster())
    {
        ask (juce::MessageBoxOptions()
                 .withTitle ("Discard the unsaved master?")
                 .withMessage ("The processed track has not been saved. It is lost if you quit now.")
                 .withButton ("Save")
                 .withButton ("Discard")
                 .withButton ("Cancel"),
             [this, quit] (int result)
             {
                 // Save gives 1 and Discard gives 2; with any other result the window stays open.
                 if (result == 2)
                     quit();
                 if (result != 1)
                     return;
                 // Quits once the master is written; a cancelled save stays.
                 quitAfterSave = quit;
                 // quitAfterSave is set before the click so that saving finds it in place. The
                 // timer drops it on a tick where the save screen isn't visible, but can't run
                 // between these two lines, as both belong to the message thread.
                 buttonClicked (&saveButton);
             });
        return;
    }

    if (albumScene.isWorking() || albumScene.hasUnsavedMasters())
    {
        // Decided once for the title, text and button, so that they agree even if the album
        // finishes its work while the question is being built.
        const auto working = albumScene.isWorking();
        ask (juce::MessageBoxOptions()
                 .withTitle (working ? "The album is being mastered" : "Discard the album's masters?")
                 .withMessage (working ? "The album's tracks are still being mastered or saved. Quitting stops that; files already saved stay."
                                       : "The album's masters have not been saved. They are lost if you quit now.")
                 .withButton (working ? "Stop and quit" : "Discard")
                 .withButton ("Show the album"),
             [this, quit] (int result)
             {
                 if (result == 1)
                 {
                     albumScene.cancelWork();
                     quit();
                     return;
                 }
                 // Any answer but the first leads to the album, as if its button had been clicked.
                 buttonClicked (&albumButton);
             });
        return;
    }

    quit();
}

bool MainScene::hasUnsavedMaster() const
{
    return hasProcessedTrack() && ! masterSaved;
}
