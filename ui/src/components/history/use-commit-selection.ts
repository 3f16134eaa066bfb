import { useCallback, useEffect, useRef, useState } from 'react'
import { type CommitDetail, WORKING_TREE } from '@/lib/commit-detail'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { showToast } from '@/lib/show-toast'

/**
 * The selected commit (or the working tree) and the detail the pane shows. Only the reply to the
 * latest request is applied; a repository change or a refresh clears both.
 */
export function useCommitSelection(repositoryPath: string, refreshKey: number) {
  const [selectedHash, setSelectedHash] = useState<string | null>(null)
  const [commitDetail, setCommitDetail] = useState<CommitDetail | null>(null)
  const guard = useRef(new ReplyGuard())
  const path = useRef(repositoryPath)

  useEffect(() => {
    path.current = repositoryPath
    guard.current.invalidate()
    setSelectedHash(null)
    setCommitDetail(null)
  }, [repositoryPath, refreshKey])

  const fetchDetail = useCallback(
    async (hash: string, request: () => Promise<CommitDetail>, failurePrefix: string) => {
      setSelectedHash(hash)
      const isLatest = guard.current.begin()
      try {
        const detail = await request()
        if (isLatest()) setCommitDetail(detail)
      } catch (error) {
        console.error(error)
        if (isLatest()) showToast.error(`${failurePrefix}${shownError(error)}`)
      }
    },
    [],
  )

  const selectCommit = useCallback(
    (commitHash: string) => {
      const targetPath = path.current
      void fetchDetail(
        commitHash,
        () => invoke<CommitDetail>('get_commit_detail', { targetPath, commitHash }),
        'コミット詳細の取得に失敗しました: ',
      )
    },
    [fetchDetail],
  )

  const showWorkingTree = useCallback(() => {
    const targetPath = path.current
    void fetchDetail(
      WORKING_TREE,
      () => invoke<CommitDetail>('get_working_tree_diff', { targetPath }),
      '差分の取得に失敗しました: ',
    )
  }, [fetchDetail])

  return { selectedHash, commitDetail, selectCommit, showWorkingTree }
}
