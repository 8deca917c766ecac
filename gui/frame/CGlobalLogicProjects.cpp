// Tour and view projects of the facade, re-published as list signals.
#include "CGlobalLogic.h"

#include <cstring>

// Walks the core's list from first to next until a call returns something other than 1 and emits
// one projectAdded for each record. The result is 1 even when there was nothing to publish. Unlike
// loadViewProjects it emits no clear signal first, so a second call publishes the same projects
// again.
int CGlobalLogic::loadTourProjects()
{
    Kessa_ProjectInfo project;
    std::memset(&project, 0, sizeof project);
    if (Kessa_Client_GetFirstTourProject(&project) == 1) {
        do {
            emit projectAdded(project);
            // Cleared between two reads, so that a field the core leaves unwritten cannot carry a
            // value over from the previous project.
            std::memset(&project, 0, sizeof project);
        } while (Kessa_Client_GetNextTourProject(&project) == 1);
    }
    return 1;
}

int CGlobalLogic::appendTourProject(const Kessa_ProjectInfo* project)
{
    const int result = Kessa_Client_AppendTourProject(project);
    if (result > 0) {
        // The core numbers the project in its own copy, one above the
        // highest index: the stored record carries it.
        Kessa_ProjectInfo added = *project;
        Kessa_ProjectInfo stored;
        std::memset(&stored, 0, sizeof stored);
        // Starts below index 0, so a lone project with index 0 is still picked. With stored
        // indexes 0, 2 and 5 the walk ends with the record of 5. If the walk finds nothing above
        // -1, the caller's own record goes out as it came in.
        int highest = -1;
        for (int r = Kessa_Client_GetFirstTourProject(&stored); r == 1; r = Kessa_Client_GetNextTourProject(&stored)) {
            if (stored.TourIndex > highest) {
                highest = stored.TourIndex;
                added = stored;
            }
            std::memset(&stored, 0, sizeof stored);
        }
        emit projectAdded(added);
    }
    return result;
}

int CGlobalLogic::removeTourProject(int tourIndex)
{
    const int result = Kessa_Client_RemoveTourProject(tourIndex);
    if (result > 0)
        emit projectRemoved(tourIndex);
    return result;
}

int CGlobalLogic::getTourProjectsCount()
{
    return Kessa_Client_GetTourProjectsCount();
}

int CGlobalLogic::getTourProject(int tourIndex, Kessa_ProjectInfo* project)
{
    return Kessa_Client_GetTourProject(tourIndex, project);
}

int CGlobalLogic::editTourProject(int tourIndex, const Kessa_ProjectInfo* project)
{
    return Kessa_Client_EditTourProject(tourIndex, project);
}

int CGlobalLogic::startTour(int windowBase)
{
    return Kessa_Client_StartTour(windowBase);
}

int CGlobalLogic::stopTour()
{
    return Kessa_Client_StopTour();
}

int CGlobalLogic::loadViewProjects()
{
    // Goes out before the first viewProjectAdded, so a list can empty itself before the projects
    // arrive again.
    emit clearViewProjects();
    Kessa_ViewProjectInfo project;
    std::memset(&project, 0, sizeof project);
    if (Kessa_Client_GetFirstViewProject(&project) == 1) {
        do {
            // strnlen keeps the read inside the array when a name fills it without a closing zero.
            emit viewProjectAdded(project.ProjectID,
                                  QString::fromLocal8Bit(project.Name, int(strnlen(project.Name, sizeof project.Name))));
            std::memset(&project, 0, sizeof project);
        } while (Kessa_Client_GetNextViewProject(&project) == 1);
    }
    return 1;
}

int CGlobalLogic::createViewProject(const char* name, int firstWindow, int count)
{
    const int result = Kessa_Client_CreateViewProject(name, firstWindow, count);
    // A result of 1 or more doubles as the ID of the new project, the same value loadViewProjects
    // publishes from ProjectID.
    if (result >= 1) {
        const QString text = QString::fromLocal8Bit(name);
        emit viewProjectAdded(result, text);
        writeViewLog(18, text);
    }
    return result;
}

int CGlobalLogic::getViewProject(int projectId, Kessa_ViewProjectInfo* project)
{
    const int result = Kessa_Client_GetViewProject(projectId, project);
    if (result >= 1)
        writeViewLog(20, QString::fromLocal8Bit(project->Name, int(strnlen(project->Name, sizeof project->Name))));
    return result;
}

// Emits nothing, unlike removeTourProject, so the caller has to bring its own list up to date.
int CGlobalLogic::removeViewProject(int projectId)
{
    return Kessa_Client_RemoveViewProject(projectId);
}
