import { lazy } from 'react'

// Not on the first screen: their code loads when they are first shown, so that start-up
// parses and runs only what the sidebar and the prompt need.
export const RepositoryView = lazy(() =>
  import('@/components/repository/repository-view').then((module) => ({
    default: module.RepositoryView,
  })),
)

export const UpdateDialog = lazy(() =>
  import('@/components/update/update-dialog').then((module) => ({
    default: module.UpdateDialog,
  })),
)
