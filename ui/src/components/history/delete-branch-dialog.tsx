import type { BranchInfo } from '@/lib/branch-info'
import type { RepositoryInfo } from '@/lib/repository-info'

interface DeleteBranchDialogProps {
  repository: RepositoryInfo
  branch: BranchInfo | null
  open: boolean
  onOpenChange: (open: boolean) => void
  onDeleted: () => void
}

/** Minimal stand-in until the real dialog lands: draws nothing. */
export function DeleteBranchDialog(_props: DeleteBranchDialogProps) {
  return null
}
