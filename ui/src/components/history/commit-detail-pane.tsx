import type { CommitDetail } from '@/lib/commit-detail'
import type { RepositoryInfo } from '@/lib/repository-info'

interface CommitDetailPaneProps {
  repository: RepositoryInfo
  commitDetail: CommitDetail
  onRefreshWorkingTree?: () => void
}

/** Minimal stand-in until the real pane lands: the message and the changed paths. */
export function CommitDetailPane({ commitDetail }: CommitDetailPaneProps) {
  return (
    <div className="flex h-full flex-col gap-1 overflow-auto p-3 text-sm">
      <div className="font-medium">{commitDetail.message}</div>
      {(commitDetail.files ?? []).map((file) => (
        <div key={file.path} className="font-mono text-xs">
          {file.path}
        </div>
      ))}
    </div>
  )
}
